#pragma once
// Notes every job the delivery queue and the build list hand out, and keeps the unit busy with a
// locked stay, as a real task would; installed while it lives.
#include <string>
#include <vector>

#include "players/Vyn_UnitJobs.h"
#include "units/Vyn_Units.h"

class TJobRecorder : public TVynUnitJobs {
public:
    struct TJob {
        std::string Kind;
        TVynUnit* Unit;
        const void* From; // the source house, or nil
        const void* To;   // the target house or unit, or nil
        int32_t ID;       // delivery ID or job index
        int32_t What;     // ware, field kind or house kind
        TVynPoint Loc;
    };
    std::vector<TJob> Jobs;
    std::vector<TVynUnit*> Cancelled;
    bool KeepIdle = false; // leave the unit idle, so every pass hands it a new job

    TJobRecorder() { SetUnitJobs(this); }
    ~TJobRecorder() override { SetUnitJobs(nullptr); }
    TJobRecorder(const TJobRecorder&) = delete;
    TJobRecorder& operator=(const TJobRecorder&) = delete;

    void DeliverToHouse(TVynUnit* S, TVynHouse* From, TVynHouse* To, int32_t ID, TWareKind W) override {
        Note({"house", S, From, To, ID, W, {}});
    }
    void DeliverToUnit(TVynUnit* S, TVynHouse* From, TVynUnit* To, int32_t ID, TWareKind W) override {
        Note({"unit", S, From, To, ID, W, {}});
    }
    void BuildField(TVynUnit* W, uint8_t Kind, TVynPoint Loc, int32_t Index) override {
        Note({"field", W, nullptr, nullptr, Index, Kind, Loc});
    }
    void BuildHouseArea(TVynUnit* W, THouseKind Kind, TVynPoint Loc, int32_t Index) override {
        Note({"plan", W, nullptr, nullptr, Index, Kind, Loc});
    }
    void BuildHouse(TVynUnit* W, TVynHouse* H, int32_t Index) override {
        Note({"site", W, nullptr, H, Index, 0, {}});
    }
    void BuildHouseRepair(TVynUnit* W, TVynHouse* H, int32_t Index) override {
        Note({"repair", W, nullptr, H, Index, 0, {}});
    }
    void CancelTask(TVynUnit* U) override {
        Cancelled.push_back(U);
        TVynUnitJobs::CancelTask(U);
    }

private:
    void Note(const TJob& J) {
        Jobs.push_back(J);
        if (!KeepIdle) J.Unit->SetActionLockedStay(1000, ua_Walk);
    }
};
