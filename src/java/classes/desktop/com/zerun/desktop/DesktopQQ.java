package com.zerun.desktop;

import android.app.Activity;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.QQService;

/**
 * QQ on the desktop: joining answers as scripted (true unless told otherwise), or fails as QQ does when
 * it can't be reached.
 */
public final class DesktopQQ implements QQService {
    private volatile boolean joins = true;
    private volatile String failure;

    @Override
    public boolean joinGroup(Activity activity, String key) {
        CallRecord.add("qq.joinGroup", activity, key);
        String message = failure;
        if (message != null) throw new IllegalStateException(message);
        return joins;
    }

    public void script(boolean value) {
        joins = value;
    }

    /** Tests: later joins throw an IllegalStateException with this message; null: they don't. */
    public void scriptFailure(String message) {
        failure = message;
    }

    public void reset() {
        joins = true;
        failure = null;
    }
}
