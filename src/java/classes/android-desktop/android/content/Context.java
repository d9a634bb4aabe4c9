package android.content;

import java.util.ArrayList;
import java.util.List;
import java.util.function.BiConsumer;

/**
 * The desktop's stand-in for the platform's context: it keeps the activities it is asked to start.
 * Like the platform's classes it sits on the boot class path, so it cannot see the app's classes; the
 * app's call record hands itself over through {@link #recorder}.
 */
public abstract class Context {
    /** Where calls are recorded, when the app's call record is in use. */
    public static volatile BiConsumer<String, Object[]> recorder;

    private final List<Intent> started = new ArrayList<>();

    public void startActivity(Intent intent) {
        BiConsumer<String, Object[]> record = recorder;
        if (record != null) record.accept("Context.startActivity", new Object[] {intent});
        synchronized (started) {
            started.add(intent);
        }
    }

    /** The intents started so far, oldest first. */
    public Intent[] startedIntents() {
        synchronized (started) {
            return started.toArray(new Intent[0]);
        }
    }
}
