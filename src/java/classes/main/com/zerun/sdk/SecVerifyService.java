package com.zerun.sdk;

/** The one-tap phone verification service. */
public interface SecVerifyService {
    interface Result {
        void onResult(boolean success, String text);
    }

    void submitPolicyGrantResult(boolean granted);

    void preVerify(Result result);

    /** On success the text is a JSON object with "opToken", "token" and "operator". */
    void verify(Result result);
}
