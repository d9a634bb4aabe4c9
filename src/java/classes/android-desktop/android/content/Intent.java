package android.content;

/** The desktop's stand-in for an explicit intent: a context and the activity class to start. */
public class Intent {
    private final Context context;
    private final Class<?> target;

    public Intent(Context packageContext, Class<?> cls) {
        this.context = packageContext;
        this.target = cls;
    }

    public Context getContext() {
        return context;
    }

    public String getTargetName() {
        return target == null ? "" : target.getName();
    }

    @Override
    public String toString() {
        return "Intent(" + getTargetName() + ")";
    }
}
