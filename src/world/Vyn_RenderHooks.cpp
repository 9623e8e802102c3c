/*
 * Keeps the current drawing hooks, swapping in file-local no-op objects for null so callers can
 * draw unconditionally.
 */
#include "Vyn_RenderHooks.h"

namespace {
TRenderPool gNullPool;
TRenderAux gNullAux;
} // namespace

TRenderPool* gRenderPool = &gNullPool;
TRenderAux* gRenderAux = &gNullAux;

void SetRenderPool(TRenderPool* Pool) {
    gRenderPool = Pool ? Pool : &gNullPool;
}

void SetRenderAux(TRenderAux* Aux) {
    gRenderAux = Aux ? Aux : &gNullAux;
}
