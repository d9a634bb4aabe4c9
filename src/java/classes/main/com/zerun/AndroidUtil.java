package com.zerun;

import com.zerun.bridge.CallRecord;
import java.util.Locale;

/** The device's locale, language and country. */
public final class AndroidUtil {
    private AndroidUtil() {}

    /** Language, underscore, country: "zh_CN". */
    public static String getLocale() {
        record("getLocale");
        Locale locale = Locale.getDefault();
        return locale.getLanguage() + "_" + locale.getCountry();
    }

    /** The two-letter language code: "zh". */
    public static String getLanguage() {
        record("getLanguage");
        return Locale.getDefault().getLanguage();
    }

    /** The two-letter country code: "CN". */
    public static String getCountry() {
        record("getCountry");
        return Locale.getDefault().getCountry();
    }

    private static void record(String method) {
        CallRecord.add("AndroidUtil." + method);
    }
}
