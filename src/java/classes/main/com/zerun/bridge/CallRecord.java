package com.zerun.bridge;

import java.util.ArrayList;
import java.util.List;

/**
 * The calls made on the companion classes and on the outside services, in the order they were made,
 * with their arguments: {@code APAndroidAgent.pay("order-1")}. Texts are quoted; everything else is
 * written as Java writes it (6.0, true, null). Off until {@link #start}, so a running game keeps nothing.
 */
public final class CallRecord {
    private static final List<String> calls = new ArrayList<>();
    private static boolean recording;

    static {
        android.content.Context.recorder = CallRecord::add;
    }

    private CallRecord() {}

    /** Starts recording afresh. */
    public static synchronized void start() {
        calls.clear();
        recording = true;
    }

    public static synchronized void stop() {
        recording = false;
        calls.clear();
    }

    /** The calls recorded since the last take, which are then forgotten. */
    public static synchronized String[] take() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    public static void add(String call, Object... args) {
        synchronized (CallRecord.class) {
            if (!recording) return;
        }
        StringBuilder text = new StringBuilder(call).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) text.append(", ");
            Object arg = args[i];
            if (arg instanceof String) {
                text.append('"').append(arg).append('"');
            } else if (arg instanceof String[]) {
                text.append('[');
                String[] texts = (String[]) arg;
                for (int j = 0; j < texts.length; j++) {
                    if (j > 0) text.append(", ");
                    text.append('"').append(texts[j]).append('"');
                }
                text.append(']');
            } else {
                text.append(arg);
            }
        }
        String entry = text.append(')').toString();
        synchronized (CallRecord.class) {
            if (recording) calls.add(entry);
        }
    }
}
