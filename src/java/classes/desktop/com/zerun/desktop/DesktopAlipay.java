package com.zerun.desktop;

import android.app.Activity;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.AlipayService;

/** Alipay on the desktop: every payment ends with the scripted result text. */
public final class DesktopAlipay implements AlipayService {
    public static final String DEFAULT_RESULT = "desktop:paid";

    private volatile String result = DEFAULT_RESULT;

    @Override
    public void pay(Activity activity, String orderInfo, Result done) {
        CallRecord.add("alipay.pay", activity, orderInfo);
        String answer = result;
        Answers.deliver(() -> done.onResult(answer));
    }

    /** Tests: the result text of later payments. */
    public void script(String text) {
        result = text;
    }

    public void reset() {
        result = DEFAULT_RESULT;
    }
}
