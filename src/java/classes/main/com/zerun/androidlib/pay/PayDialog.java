package com.zerun.androidlib.pay;

import android.app.Activity;
import com.zerun.bridge.CallRecord;
import com.zerun.sdk.Sdks;

/** The bottom dialog in which the player chooses how to pay. */
public class PayDialog {
    /** The payment methods {@link OnPayClickListener#onPayClick} reports. */
    public static final int PAY_WX = 1;
    public static final int PAY_ALI = 2;

    public interface OnPayClickListener {
        void onPayClick(int paymentMethod);
    }

    private final Activity activity;
    private OnPayClickListener listener;
    private double price;
    private boolean wxPay;
    private boolean aliPay;

    public PayDialog(Activity activity) {
        CallRecord.add("PayDialog.<init>", activity);
        this.activity = activity;
    }

    public PayDialog setListener(OnPayClickListener l) {
        CallRecord.add("PayDialog.setListener", l);
        listener = l;
        return this;
    }

    public PayDialog setData(double price) {
        CallRecord.add("PayDialog.setData", price);
        this.price = price;
        return this;
    }

    public PayDialog haveWXPay(boolean have) {
        CallRecord.add("PayDialog.haveWXPay", have);
        wxPay = have;
        return this;
    }

    public PayDialog haveAliPay(boolean have) {
        CallRecord.add("PayDialog.haveAliPay", have);
        aliPay = have;
        return this;
    }

    /** Shows the dialog; the player's choice reaches the listener later. */
    public void show() {
        CallRecord.add("PayDialog.show");
        Sdks.paymentChooser().show(activity, price, wxPay, aliPay, method -> {
            if (listener != null) listener.onPayClick(method);
        });
    }
}
