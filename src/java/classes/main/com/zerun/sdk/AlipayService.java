package com.zerun.sdk;

import android.app.Activity;

/** The Alipay payment service. */
public interface AlipayService {
    interface Result {
        void onResult(String result);
    }

    /** Pays the signed order; the result text arrives later on the service's thread. */
    void pay(Activity activity, String orderInfo, Result result);
}
