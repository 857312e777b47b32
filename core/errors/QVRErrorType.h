#pragma once

// What kind of work failed; it chooses the title of the error alert.
enum QVRErrorType : int {
    QVRErrorTypeAuthentication = 0,
    QVRErrorTypeContentLoading = 1,
    QVRErrorTypePlayer = 2,
    QVRErrorTypeSubscription = 3,
    QVRErrorTypeGeneral = 4,
};
