package com.zerun.sdk;

import android.app.Activity;

/** The QQ app. */
public interface QQService {
    boolean joinGroup(Activity activity, String key);
}
