package com.zerun.desktop;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.SmsService;

/**
 * Text-message codes on the desktop: sending succeeds unless scripted to fail; a commit succeeds when the
 * code is the expected one ({@link #DEFAULT_CODE} unless scripted).
 */
public final class DesktopSms implements SmsService {
    public static final String DEFAULT_CODE = "1234";

    private Handler handler;
    private boolean sendFails;
    private String expectedCode;

    public DesktopSms() {
        reset();
    }

    @Override
    public synchronized void setHandler(Handler h) {
        CallRecord.add("sms.setHandler", h);
        handler = h;
    }

    @Override
    public void submitPolicyGrantResult(boolean granted) {
        CallRecord.add("sms.submitPolicyGrantResult", granted);
    }

    @Override
    public synchronized void getCode(int kind, String phoneNumber, String zone, String templateId) {
        CallRecord.add("sms.getCode", kind, phoneNumber, zone, templateId);
        answer(ACTION_GET_CODE, !sendFails, sendFails ? "desktop: sending failed" : "desktop: code sent");
    }

    @Override
    public synchronized void commitCode(String phoneNumber, String zone, String code) {
        // The code itself is a secret of the player's: only whether it matched is recorded.
        boolean matches = expectedCode.equals(code);
        CallRecord.add("sms.commitCode", phoneNumber, zone, matches ? "<expected code>" : "<other code>");
        answer(ACTION_COMMIT_CODE, matches, matches ? "desktop: code accepted" : "desktop: wrong code");
    }

    private void answer(int action, boolean success, String resp) {
        Handler h = handler;
        if (h == null) return;
        Answers.deliver(() -> {
            if (success) {
                h.onComplete(action, resp);
            } else {
                h.onError(action, resp);
            }
        });
    }

    public synchronized void scriptSendFails(boolean fails) {
        sendFails = fails;
    }

    public synchronized void scriptExpectedCode(String code) {
        expectedCode = code;
    }

    public synchronized void reset() {
        handler = null;
        sendFails = false;
        expectedCode = DEFAULT_CODE;
    }
}
