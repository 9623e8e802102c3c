#pragma once
// The computer players' map analysis as the terrain sees it. The AI library installs its own
// factory at start-up; until then a null object stands in, so the world runs headless.
#include <functional>
#include <memory>

#include "Vyn_Points.h"

class TVynAIFields {
public:
    virtual ~TVynAIFields() = default;
    // Rebuilds the navigation mesh; only while SW_AI_NAVMESH is on.
    virtual void RefreshNavMesh() = 0;
    // Stores the player count and sizes the influence arrays; only while SW_AI_INFLUENCE_MAPS is on.
    virtual void SetupInfluenceArrays() = 0;
    virtual void ComputeInfluence() = 0;
    // The debug overlay over the visible tiles, drawn through gRenderAux.
    virtual void DrawDebug(const TVynRect& R) {}
};

class TVynAIFieldsNull : public TVynAIFields {
public:
    void RefreshNavMesh() override {}
    void SetupInfluenceArrays() override {}
    void ComputeInfluence() override {}
};

// The single instance; null while no map is made or loaded.
extern TVynAIFields* gAIFields;

using TAIFieldsFactory = std::function<std::unique_ptr<TVynAIFields>()>;
// An empty factory brings back the null object.
void SetAIFieldsFactory(TAIFieldsFactory Factory);
// Frees the previous instance, creates a new one and refreshes it (a map was made or loaded).
void RecreateAIFields();
void FreeAIFields();
