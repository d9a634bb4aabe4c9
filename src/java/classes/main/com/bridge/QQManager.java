package com.bridge;

import android.app.Activity;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.Sdks;

/** Joining a QQ group. */
public final class QQManager {
    private static final QQManager instance = new QQManager();

    private QQManager() {}

    public static QQManager getInstance() {
        CallRecord.add("QQManager.getInstance");
        return instance;
    }

    /** Opens QQ on the group that the key names; false when QQ could not be opened. */
    public boolean joinQQGroup(Activity activity, String key) {
        CallRecord.add("QQManager.joinQQGroup", activity, key);
        return Sdks.qq().joinGroup(activity, key);
    }
}
