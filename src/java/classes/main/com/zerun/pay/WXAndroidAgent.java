package com.zerun.pay;

import android.content.Context;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.Sdks;

/**
 * WeChat Pay: registers the app and hands prepaid orders to the payment service, whose results reach
 * the app's payment result activity.
 */
public final class WXAndroidAgent {
    private static final WXAndroidAgent instance = new WXAndroidAgent();

    public String APP_ID;
    public String PARTNER_ID;
    public Context context;

    private WXAndroidAgent() {}

    public static WXAndroidAgent getInstance() {
        CallRecord.add("WXAndroidAgent.getInstance");
        return instance;
    }

    /** Registers {@link #APP_ID} with the payment service; the record shows the fields as they were. */
    public void register() {
        CallRecord.add("WXAndroidAgent.register", "APP_ID=" + APP_ID, "PARTNER_ID=" + PARTNER_ID,
                "context=" + context);
        Sdks.weChatPay().register(context, APP_ID);
    }

    public boolean isWXAppInstalled() {
        CallRecord.add("WXAndroidAgent.isWXAppInstalled");
        return Sdks.weChatPay().isAppInstalled();
    }

    public void pay(String prepayId, String sign, String nonceStr, String timestamp) {
        CallRecord.add("WXAndroidAgent.pay", prepayId, sign, nonceStr, timestamp);
        Sdks.weChatPay().pay(APP_ID, PARTNER_ID, prepayId, sign, nonceStr, timestamp);
    }
}
