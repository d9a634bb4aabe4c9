package com.zerun.sdk;

/** Verification codes by text message. Results reach the handler on the service's thread. */
public interface SmsService {
    int ACTION_GET_CODE = 1;
    int ACTION_COMMIT_CODE = 2;
    int CODE_TEXT = 0;
    int CODE_VOICE = 1;

    interface Handler {
        void onComplete(int action, Object resp);

        void onError(int action, Object resp);
    }

    static String actionName(int action) {
        switch (action) {
            case ACTION_GET_CODE:
                return "GET_CODE";
            case ACTION_COMMIT_CODE:
                return "COMMIT_CODE";
            default:
                return "ACTION_" + action;
        }
    }

    void setHandler(Handler handler);

    void submitPolicyGrantResult(boolean granted);

    void getCode(int kind, String phoneNumber, String zone, String templateId);

    void commitCode(String phoneNumber, String zone, String code);
}
