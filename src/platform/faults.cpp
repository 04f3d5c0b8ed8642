// Failures on demand; see faults.h.
#include "platform/faults.h"

namespace {

/// One kind of call that is to fail.
struct PlannedFailure {
    int callsLeft;  ///< calls still to go before the failing one; 0: none planned
    int error;      ///< the errno it fails with
};

PlannedFailure Plan[static_cast<int>(FileCall::Count)];

}  // namespace

void FailFileCall(FileCall call, int n, int error) {
    Plan[static_cast<int>(call)] = PlannedFailure{n > 0 ? n : 0, error};
}

int InjectedFailure(FileCall call) {
    PlannedFailure& plan = Plan[static_cast<int>(call)];
    if (plan.callsLeft == 0 || --plan.callsLeft > 0) return 0;
    return plan.error;
}
