package android.app;

import android.content.Context;

/** The desktop's stand-in for an activity. */
public class Activity extends Context {}
