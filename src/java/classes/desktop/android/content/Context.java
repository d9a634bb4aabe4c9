package android.content;

import com.zerun.bridge.CallRecord;
import java.util.ArrayList;
import java.util.List;

/** The desktop's stand-in for the platform's context: it records the activities it is asked to start. */
public abstract class Context {
    private final List<Intent> started = new ArrayList<>();

    public void startActivity(Intent intent) {
        CallRecord.add("Context.startActivity", intent);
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
