package com.zerun;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.Sdks;

/** Short system messages, jumps to other apps or pages, and the app's memory use. */
public final class ZerunAndroidSystemUtil {
    private ZerunAndroidSystemUtil() {}

    public static void Toast(String text) {
        CallRecord.add("ZerunAndroidSystemUtil.Toast", text);
        Sdks.system().toast(text);
    }

    /** Jumps to the target the text names (a URL or an app's page). */
    public static void IntentJump(String target) {
        CallRecord.add("ZerunAndroidSystemUtil.IntentJump", target);
        Sdks.system().openTarget(target);
    }

    /** Bytes the app uses. */
    public static long getMemoryUsed() {
        CallRecord.add("ZerunAndroidSystemUtil.getMemoryUsed");
        return Sdks.system().memoryUsed();
    }
}
