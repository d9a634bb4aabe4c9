package com.zerun.bench;

/** Static calls answering text, for timing the bridge against raw JNI. */
public final class Texts {
    private Texts() {}

    public static String greeting() {
        return "hello from Java";
    }

    public static String echo(String text) {
        return text;
    }
}
