package com.zerun.pay;

import android.app.Activity;
import android.content.Context;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.Sdks;

/** Alipay payments: hands an order to the payment service and reports the result text. */
public final class APAndroidAgent {
    public interface OnPayFinishedListener {
        void onPayFinished(String result);
    }

    private static final APAndroidAgent instance = new APAndroidAgent();
    private static volatile OnPayFinishedListener listener;

    public Context context;
    public Activity activity;

    private APAndroidAgent() {}

    public static APAndroidAgent getInstance() {
        CallRecord.add("APAndroidAgent.getInstance");
        return instance;
    }

    public static void setListener(OnPayFinishedListener l) {
        CallRecord.add("APAndroidAgent.setListener", l);
        listener = l;
    }

    /** The result arrives on the payment service's thread, at the listener set last. */
    public void pay(String orderInfo) {
        CallRecord.add("APAndroidAgent.pay", orderInfo);
        Sdks.alipay().pay(activity, orderInfo, result -> {
            OnPayFinishedListener current = listener;
            if (current != null) current.onPayFinished(result);
        });
    }
}
