package com.zerun;

import android.app.Activity;
import android.content.Context;
import com.zerun.bridge.CallRecord;

/** The privacy-policy screen; remembers whether the player accepted the policies. */
public class PolicyActivity extends Activity {
    private static volatile boolean accepted;

    public static void setPoliciesAccepted(Context context, boolean value) {
        CallRecord.add("PolicyActivity.setPoliciesAccepted", context, value);
        accepted = value;
    }

    public static boolean isPoliciesAccepted(Context context) {
        return accepted;
    }

    /** The player's answer on the screen. */
    public static void answer(boolean accept) {
        CallRecord.add("PolicyActivity.answer", accept);
        accepted = accept;
    }
}
