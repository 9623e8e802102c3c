/*
 * Holds the installed factory and replaces the single analysis object on request.
 */
#include "Vyn_AIFields.h"

TVynAIFields* gAIFields = nullptr;

static TAIFieldsFactory& Factory() {
    static TAIFieldsFactory f;
    return f;
}

void SetAIFieldsFactory(TAIFieldsFactory F) {
    Factory() = std::move(F);
}

void FreeAIFields() {
    delete gAIFields;
    gAIFields = nullptr;
}

void RecreateAIFields() {
    FreeAIFields();
    std::unique_ptr<TVynAIFields> fields;
    if (Factory()) fields = Factory()();
    // With no factory, or one that returns null, the null object keeps the RefreshNavMesh call
    // below valid.
    if (!fields) fields = std::make_unique<TVynAIFieldsNull>();
    gAIFields = fields.release();
    gAIFields->RefreshNavMesh();
}
