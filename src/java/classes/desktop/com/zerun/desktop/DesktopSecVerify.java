package com.zerun.desktop;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.SecVerifyService;

/**
 * One-tap verification on the desktop: each request is answered as scripted, or held until a test
 * answers it with {@link #answer}.
 */
public final class DesktopSecVerify implements SecVerifyService {
    public static final String DEFAULT_VERIFY_RESULT =
            "{\"opToken\":\"desktop-op-token\",\"token\":\"desktop-token\",\"operator\":\"desktop\"}";

    private boolean preVerifySuccess;
    private String preVerifyText;
    private boolean verifySuccess;
    private String verifyText;
    private boolean holding;
    private Result pending;

    public DesktopSecVerify() {
        reset();
    }

    @Override
    public void submitPolicyGrantResult(boolean granted) {
        CallRecord.add("secVerify.submitPolicyGrantResult", granted);
    }

    @Override
    public synchronized void preVerify(Result result) {
        CallRecord.add("secVerify.preVerify");
        request(result, preVerifySuccess, preVerifyText);
    }

    @Override
    public synchronized void verify(Result result) {
        CallRecord.add("secVerify.verify");
        request(result, verifySuccess, verifyText);
    }

    private void request(Result result, boolean success, String text) {
        pending = result;
        if (!holding) Answers.deliver(() -> result.onResult(success, text));
    }

    /** Tests: how later pre-verifications answer. */
    public synchronized void scriptPreVerify(boolean success, String text) {
        preVerifySuccess = success;
        preVerifyText = text;
    }

    /** Tests: how later verifications answer. */
    public synchronized void scriptVerify(boolean success, String text) {
        verifySuccess = success;
        verifyText = text;
    }

    /** Tests: while holding, requests wait for {@link #answer}. */
    public synchronized void hold(boolean value) {
        holding = value;
    }

    /** Tests: answers the latest request (again, if it was answered), on the services' thread. */
    public synchronized void answer(boolean success, String text) {
        Result result = pending;
        if (result == null) throw new IllegalStateException("no verification request to answer");
        Answers.deliver(() -> result.onResult(success, text));
    }

    public synchronized void reset() {
        preVerifySuccess = true;
        preVerifyText = "{}";
        verifySuccess = true;
        verifyText = DEFAULT_VERIFY_RESULT;
        holding = false;
        pending = null;
    }
}
