package com.zerun.desktop;

import com.zerun.bridge.CallRecord;
import com.zerun.sdk.StoreService;

/**
 * The store on the desktop. Sign-in ends as scripted (signed in as {@link #DEFAULT_ACCOUNT}, cancelled
 * or failed); compliance events come when a test sends them with {@link #emitCompliance}.
 */
public final class DesktopStore implements StoreService {
    public static final Account DEFAULT_ACCOUNT =
            new Account("desktop-access-token", "desktop-open-id", "desktop-union-id", "Desktop Player", "", "");

    /** How a sign-in ends. */
    public static final int LOGIN_SUCCEEDS = 0;
    public static final int LOGIN_CANCELLED = 1;
    public static final int LOGIN_FAILS = 2;

    private int loginOutcome;
    private String failure;
    private Account current;
    private boolean accountQueryFails;
    private ComplianceEvents events;
    private int limitStatus;
    private boolean submitFails;

    public DesktopStore() {
        reset();
    }

    @Override
    public void init(String clientId, String clientToken, int region, String language, boolean logging,
            boolean complianceShowSwitchAccount, boolean complianceUseAgeRange) {
        // The client token is a credential: only whether one was given is recorded.
        CallRecord.add("store.init", clientId, clientToken.isEmpty() ? "" : "<token>", region, language, logging,
                complianceShowSwitchAccount, complianceUseAgeRange);
    }

    @Override
    public synchronized void login(String[] scopes, AccountResult result) {
        CallRecord.add("store.login", (Object) scopes);
        int outcome = loginOutcome;
        String message = failure;
        if (outcome == LOGIN_SUCCEEDS) current = DEFAULT_ACCOUNT;
        Account account = current;
        Answers.deliver(() -> {
            if (outcome == LOGIN_SUCCEEDS) {
                result.onAccount(account);
            } else if (outcome == LOGIN_CANCELLED) {
                result.onCancel();
            } else {
                result.onError(message);
            }
        });
    }

    @Override
    public synchronized void currentAccount(AccountResult result) {
        CallRecord.add("store.currentAccount");
        Account account = current;
        boolean fails = accountQueryFails;
        String message = failure;
        Answers.deliver(() -> {
            if (fails) {
                result.onError(message);
            } else {
                result.onAccount(account);
            }
        });
    }

    @Override
    public synchronized void logout() {
        CallRecord.add("store.logout");
        current = null;
    }

    @Override
    public synchronized void setComplianceEvents(ComplianceEvents handler) {
        CallRecord.add("store.setComplianceEvents", handler);
        events = handler;
    }

    @Override
    public void startCompliance(String userId) {
        CallRecord.add("store.startCompliance", userId);
    }

    @Override
    public void exitCompliance() {
        CallRecord.add("store.exitCompliance");
    }

    @Override
    public synchronized void checkPaymentLimit(long amount, LimitResult result) {
        CallRecord.add("store.checkPaymentLimit", amount);
        int status = limitStatus;
        Answers.deliver(() -> result.onLimit(status, "desktop limit", status == 0 ? "" : "over the limit"));
    }

    @Override
    public synchronized void submitPayment(long amount, Done result) {
        CallRecord.add("store.submitPayment", amount);
        boolean fails = submitFails;
        Answers.deliver(() -> {
            if (fails) {
                result.onError("desktop: submission refused");
            } else {
                result.onDone();
            }
        });
    }

    /** Tests: how later sign-ins end; {@code message} is the failure's text. */
    public synchronized void scriptLogin(int outcome, String message) {
        loginOutcome = outcome;
        failure = message;
    }

    /** Tests: signs the default account in (or out) without a sign-in. */
    public synchronized void setSignedIn(boolean signedIn) {
        current = signedIn ? DEFAULT_ACCOUNT : null;
    }

    /** Tests: whether asking for the current account fails, with the sign-in failure's text. */
    public synchronized void scriptAccountQueryFails(boolean fails) {
        accountQueryFails = fails;
    }

    /** Tests: the payment-limit status later checks answer (0: within the limit). */
    public synchronized void scriptPaymentLimit(int status) {
        limitStatus = status;
    }

    public synchronized void scriptSubmitFails(boolean fails) {
        submitFails = fails;
    }

    /** Tests: a compliance event, sent on the services' thread to the handler set last. */
    public synchronized void emitCompliance(int code, String message) {
        ComplianceEvents handler = events;
        if (handler == null) throw new IllegalStateException("no compliance event handler is set");
        Answers.deliver(() -> handler.onComplianceEvent(code, message));
    }

    public synchronized void reset() {
        loginOutcome = LOGIN_SUCCEEDS;
        failure = "desktop: store failure";
        current = null;
        accountQueryFails = false;
        events = null;
        limitStatus = 0;
        submitFails = false;
    }
}
