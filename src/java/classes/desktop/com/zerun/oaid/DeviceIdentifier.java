package com.zerun.oaid;

import android.content.Context;
import com.zerun.bridge.CallRecord;

/**
 * The desktop's stand-in for the OAID library: before {@link #register} it answers an empty
 * identifier, as the library does before it is ready.
 */
public final class DeviceIdentifier {
    public static final String DEFAULT_OAID = "00000000-0000-0000-0000-00000000d35c";

    private static volatile boolean registered;
    private static volatile String oaid = DEFAULT_OAID;

    private DeviceIdentifier() {}

    public static void register(Context context) {
        CallRecord.add("DeviceIdentifier.register", context);
        registered = true;
    }

    public static String getOAID(Context context) {
        CallRecord.add("DeviceIdentifier.getOAID", context);
        return registered ? oaid : "";
    }

    /** Tests: the identifier to answer once registered. */
    public static void script(String identifier) {
        oaid = identifier;
    }

    /** Tests: back to the start, unregistered. */
    public static void reset() {
        registered = false;
        oaid = DEFAULT_OAID;
    }
}
