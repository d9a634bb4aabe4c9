package com.zerun.desktop;

import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

/**
 * How the stand-ins answer: like the real services, later and on a thread of their own (one thread, so
 * answers keep their order), or at once on the caller's thread when set inline.
 */
public final class Answers {
    private static final ExecutorService thread = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "zerun-desktop-services");
        t.setDaemon(true);
        return t;
    });
    private static volatile boolean inline;

    private Answers() {}

    public static void setInline(boolean value) {
        inline = value;
    }

    public static void deliver(Runnable answer) {
        if (inline) {
            answer.run();
        } else {
            thread.execute(answer);
        }
    }

    /** Waits until every answer handed out so far has been delivered (at most five seconds). */
    public static void drain() {
        try {
            thread.submit(() -> {}).get(5, TimeUnit.SECONDS);
        } catch (Exception e) {
            throw new IllegalStateException("desktop service answers did not finish", e);
        }
    }
}
