package com.zerun.sdk;

import com.zerun.desktop.Answers;
import com.zerun.desktop.DesktopAlipay;
import com.zerun.desktop.DesktopCrashReport;
import com.zerun.desktop.DesktopNotifications;
import com.zerun.desktop.DesktopPaymentChooser;
import com.zerun.desktop.DesktopQQ;
import com.zerun.desktop.DesktopSecVerify;
import com.zerun.desktop.DesktopSms;
import com.zerun.desktop.DesktopStore;
import com.zerun.desktop.DesktopSystem;
import com.zerun.desktop.DesktopWeChatPay;
import com.zerun.oaid.DeviceIdentifier;
import com.zerun.PolicyActivity;

/**
 * The outside services as this build has them: on the desktop, stand-ins that answer as scripted,
 * on their own thread (see {@link Answers}).
 */
public final class Sdks {
    private static final DesktopSystem system = new DesktopSystem();
    private static final DesktopSecVerify secVerify = new DesktopSecVerify();
    private static final DesktopAlipay alipay = new DesktopAlipay();
    private static final DesktopWeChatPay weChatPay = new DesktopWeChatPay();
    private static final DesktopPaymentChooser paymentChooser = new DesktopPaymentChooser();
    private static final DesktopQQ qq = new DesktopQQ();
    private static final DesktopStore store = new DesktopStore();
    private static final DesktopSms sms = new DesktopSms();
    private static final DesktopCrashReport crashReport = new DesktopCrashReport();
    private static final DesktopNotifications notifications = new DesktopNotifications();

    private Sdks() {}

    public static DesktopSystem system() { return system; }
    public static DesktopSecVerify secVerify() { return secVerify; }
    public static DesktopAlipay alipay() { return alipay; }
    public static DesktopWeChatPay weChatPay() { return weChatPay; }
    public static DesktopPaymentChooser paymentChooser() { return paymentChooser; }
    public static DesktopQQ qq() { return qq; }
    public static DesktopStore store() { return store; }
    public static DesktopSms sms() { return sms; }
    public static DesktopCrashReport crashReport() { return crashReport; }
    public static DesktopNotifications notifications() { return notifications; }

    // The services the host calls directly, by their interfaces: every build's Sdks has these.
    public static StoreService storeService() { return store; }
    public static SmsService smsService() { return sms; }
    public static CrashReportService crashReportService() { return crashReport; }
    public static NotificationService notificationService() { return notifications; }

    /** Tests: every stand-in back to its defaults, pending answers delivered first. */
    public static void reset() {
        Answers.drain();
        Answers.setInline(false);
        system.reset();
        secVerify.reset();
        alipay.reset();
        weChatPay.reset();
        paymentChooser.reset();
        qq.reset();
        store.reset();
        sms.reset();
        crashReport.reset();
        notifications.reset();
        DeviceIdentifier.reset();
        PolicyActivity.answer(false);
    }
}
