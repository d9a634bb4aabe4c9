package com.zerun.desktop;

import android.app.Activity;
import com.zerun.androidlib.pay.PayDialog;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.PaymentChooser;

/**
 * The payment dialog on the desktop: the player "taps" the scripted method, or the first one offered.
 * A scripted method of 0 closes the dialog without a choice.
 */
public final class DesktopPaymentChooser implements PaymentChooser {
    private volatile int method = -1;

    @Override
    public void show(Activity activity, double price, boolean wxPay, boolean aliPay, Chosen chosen) {
        CallRecord.add("paymentChooser.show", activity, price, wxPay, aliPay);
        int tapped = method >= 0 ? method : wxPay ? PayDialog.PAY_WX : aliPay ? PayDialog.PAY_ALI : 0;
        if (tapped != 0) Answers.deliver(() -> chosen.onChosen(tapped));
    }

    /** Tests: the method the player taps next; -1 for the first one offered. */
    public void script(int paymentMethod) {
        method = paymentMethod;
    }

    public void reset() {
        method = -1;
    }
}
