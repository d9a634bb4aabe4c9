package com.zerun.desktop;

import android.content.Context;
import com.tolva.rized2.tt.wxapi.WXPayEntryActivity;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.WeChatPayService;

/** WeChat Pay on the desktop: installed unless told otherwise; payments end with the scripted code. */
public final class DesktopWeChatPay implements WeChatPayService {
    private volatile boolean installed = true;
    private volatile int resultCode;

    @Override
    public boolean register(Context context, String appId) {
        CallRecord.add("weChatPay.register", context, appId);
        return true;
    }

    @Override
    public boolean isAppInstalled() {
        return installed;
    }

    @Override
    public void pay(String appId, String partnerId, String prepayId, String sign, String nonceStr, String timestamp) {
        CallRecord.add("weChatPay.pay", appId, partnerId, prepayId, sign, nonceStr, timestamp);
        int code = resultCode;
        Answers.deliver(() -> WXPayEntryActivity.onPayResult(code));
    }

    /** Tests: whether the app is installed. */
    public void setInstalled(boolean value) {
        installed = value;
    }

    /** Tests: the result code of later payments. */
    public void script(int code) {
        resultCode = code;
    }

    public void reset() {
        installed = true;
        resultCode = 0;
    }
}
