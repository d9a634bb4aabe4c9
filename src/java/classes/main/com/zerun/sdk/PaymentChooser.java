package com.zerun.sdk;

import android.app.Activity;

/** What shows the payment-method dialog and reports the player's tap. */
public interface PaymentChooser {
    interface Chosen {
        void onChosen(int paymentMethod);
    }

    void show(Activity activity, double price, boolean wxPay, boolean aliPay, Chosen chosen);
}
