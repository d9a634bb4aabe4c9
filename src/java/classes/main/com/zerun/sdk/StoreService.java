package com.zerun.sdk;

/**
 * The store: sign-in and its age-compliance module. Answers arrive later, on the store's thread.
 */
public interface StoreService {
    int REGION_MAINLAND_CHINA = 0;
    int REGION_GLOBAL = 1;
    String LANGUAGE_SIMPLIFIED_CHINESE = "zh_Hans";

    /** The signed-in account, as the store reports it. */
    final class Account {
        public final String accessToken;
        public final String openId;
        public final String unionId;
        public final String name;
        public final String avatar;
        public final String email;

        public Account(String accessToken, String openId, String unionId, String name, String avatar, String email) {
            this.accessToken = accessToken;
            this.openId = openId;
            this.unionId = unionId;
            this.name = name;
            this.avatar = avatar;
            this.email = email;
        }

        @Override
        public String toString() {
            return "Account(" + unionId + ")";  // the access token stays out of logs and records
        }
    }

    interface AccountResult {
        /** The account; null when there is none. */
        void onAccount(Account account);

        /** The player closed the sign-in window. */
        void onCancel();

        void onError(String message);
    }

    interface ComplianceEvents {
        void onComplianceEvent(int code, String message);
    }

    interface LimitResult {
        void onLimit(int status, String title, String description);

        void onError(String message);
    }

    interface Done {
        void onDone();

        void onError(String message);
    }

    void init(String clientId, String clientToken, int region, String language, boolean logging,
            boolean complianceShowSwitchAccount, boolean complianceUseAgeRange);

    void login(String[] scopes, AccountResult result);

    void currentAccount(AccountResult result);

    void logout();

    void setComplianceEvents(ComplianceEvents events);

    void startCompliance(String userId);

    void exitCompliance();

    void checkPaymentLimit(long amount, LimitResult result);

    void submitPayment(long amount, Done result);
}
