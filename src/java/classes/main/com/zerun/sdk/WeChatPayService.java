package com.zerun.sdk;

import android.content.Context;

/**
 * The WeChat Pay service. Payment results go to the app's payment result activity
 * ({@code WXPayEntryActivity.onPayResult}), on the service's thread.
 */
public interface WeChatPayService {
    boolean register(Context context, String appId);

    boolean isAppInstalled();

    void pay(String appId, String partnerId, String prepayId, String sign, String nonceStr, String timestamp);
}
