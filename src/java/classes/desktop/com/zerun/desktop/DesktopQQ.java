package com.zerun.desktop;

import android.app.Activity;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.QQService;

/** QQ on the desktop: joining answers as scripted (true unless told otherwise). */
public final class DesktopQQ implements QQService {
    private volatile boolean joins = true;

    @Override
    public boolean joinGroup(Activity activity, String key) {
        CallRecord.add("qq.joinGroup", activity, key);
        return joins;
    }

    public void script(boolean value) {
        joins = value;
    }

    public void reset() {
        joins = true;
    }
}
