package com.tolva.rized2.tt.wxapi;

import android.app.Activity;
import com.zerun.bridge.CallRecord;

/** Where WeChat Pay delivers payment results, in the app's own package. */
public class WXPayEntryActivity extends Activity {
    public interface OnPayFinishedListener {
        void onPayFinished(int result);
    }

    private static volatile OnPayFinishedListener listener;

    public static void setListener(OnPayFinishedListener l) {
        CallRecord.add("WXPayEntryActivity.setListener", l);
        listener = l;
    }

    /** A payment's result code, as the payment service reports it; goes to the listener set last. */
    public static void onPayResult(int result) {
        CallRecord.add("WXPayEntryActivity.onPayResult", result);
        OnPayFinishedListener current = listener;
        if (current != null) current.onPayFinished(result);
    }
}
