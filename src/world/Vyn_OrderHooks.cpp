#include "Vyn_OrderHooks.h"

namespace {
TVynOrderHooks gNullOrderHooks;
TVynOrderHooks* gOrderHooks = &gNullOrderHooks;
} // namespace

TVynOrderHooks& OrderHooks() {
    return *gOrderHooks;
}

void SetOrderHooks(TVynOrderHooks* Hooks) {
    gOrderHooks = Hooks ? Hooks : &gNullOrderHooks;
}
