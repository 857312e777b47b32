#pragma once

// The kind of subscription of the logged-in account, from the last login's answer.
enum QVRSubscriptionType : int {
    QVRSubscriptionTypeNone = 0,
    QVRSubscriptionTypeWeekly = 1,
    QVRSubscriptionTypeMonthly = 2,
    QVRSubscriptionTypeYearly = 3,
};
