package com.zerun.login;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.Sdks;

/**
 * One-tap phone verification. Answers come later, on the verification service's thread, to the
 * listener set last: a late answer to an earlier request goes to the newest listener.
 */
public final class SecVerifyAndroidAgent {
    /** On success of a verification, {@code resultStr} is a JSON object with "opToken", "token", "operator". */
    public interface EventListener {
        void OnEvent(boolean result, String resultStr);
    }

    private static volatile EventListener listener;

    private SecVerifyAndroidAgent() {}

    /** Tells the verification service that the player agreed to the privacy policy. */
    public static void submitPolicyGrantResult() {
        CallRecord.add("SecVerifyAndroidAgent.submitPolicyGrantResult");
        Sdks.secVerify().submitPolicyGrantResult(true);
    }

    public static void SetListener(EventListener l) {
        CallRecord.add("SecVerifyAndroidAgent.SetListener", l);
        listener = l;
    }

    public static void PreVerify() {
        CallRecord.add("SecVerifyAndroidAgent.PreVerify");
        Sdks.secVerify().preVerify(SecVerifyAndroidAgent::deliver);
    }

    public static void Verify() {
        CallRecord.add("SecVerifyAndroidAgent.Verify");
        Sdks.secVerify().verify(SecVerifyAndroidAgent::deliver);
    }

    private static void deliver(boolean result, String text) {
        EventListener current = listener;
        if (current != null) current.OnEvent(result, text);
    }
}
