/*
 * Holds the data for comparing armies: each object keeps one evaluation for every player index
 * from 0 to 7 and a list of registered enemies. The table that rates warrior kinds against each
 * other is one global shared by the whole program, apart from those objects. It holds zeros until
 * BuildWarriorStrengthTable has filled it from the unit data as it stands at that moment.
 */
#include "Vyn_ArmyEvaluation.h"

#include <algorithm>
#include <cfloat>

#include "Vyn_Errors.h"
#include "Vyn_ResourceUnit.h"
#include "players/Vyn_Player.h"
#include "units/Vyn_Units.h"
#include "units/Vyn_Units_Warrior.h"

float WarriorStrength[WARRIOR_KIND_COUNT][WARRIOR_KIND_COUNT];

TVynArmyEvaluation::TVynArmyEvaluation(TVynPlayerCommon* APlayer) : Player(dynamic_cast<TVynPlayer*>(APlayer)) {
    VYN_ASSERT(Player != nullptr, "Assertion failure");
    for (size_t i = 0; i < FEvaluations.size(); i++) {
        FEvaluations[i] = std::make_unique<TVynEvaluation>();
        FEvaluations[i]->PlayerIndex = int8_t(i);
    }
}

void TVynArmyEvaluation::RegisterEnemy(TVynPlayerCommon* Enemy) {
    // The cast gives null for a null pointer or an owner of another class. The size is tested
    // before the push, so an eighth enemy still fits and a ninth fails.
    auto* p = dynamic_cast<TVynPlayer*>(Enemy);
    VYN_ASSERT(p != nullptr && Enemies.size() < 8, "Assertion failure");
    Enemies.push_back(p);
}

TVynEvaluation& TVynArmyEvaluation::GetEvaluationOf(int32_t Index) {
    VYN_ASSERT(Index >= 0 && Index <= 7, "Assertion failure");
    return *FEvaluations[size_t(Index)];
}

namespace {
float AttackAgainst(const TUnitDatStats& A, TUnitKind B) {
    float a = float(A.Attack);
    if (KindToGroupType(B) == TWarriorGroupType::Mounted) a = a + float(A.AttackHorse);
    return a;
}
} // namespace

void BuildWarriorStrengthTable() {
    for (int a = WARRIOR_MIN; a <= WARRIOR_MAX; a++)
        for (int b = WARRIOR_MIN; b <= WARRIOR_MAX; b++) {
            const TUnitDatStats& sa = UnitDatOf(TUnitKind(a)).Stats;
            const TUnitDatStats& sb = UnitDatOf(TUnitKind(b)).Stats;
            // Copies: the stats are packed.
            const int16_t defA = sa.Defence, defB = sb.Defence, hpA = sa.HitPoints, hpB = sb.HitPoints;
            // A defence of 0 counts as 1, which keeps the division defined; hit points get the
            // same floor below.
            const float offence = AttackAgainst(sa, TUnitKind(b)) / float(std::max<int16_t>(defB, 1));
            const float counter = AttackAgainst(sb, TUnitKind(a)) / float(std::max<int16_t>(defA, 1));
            const float hp = float(hpA) / float(std::max<int16_t>(hpB, 1));
            float v;
            // A defender that cannot strike back: the attacker is as strong as a float gets, and
            // two harmless kinds are even.
            if (counter == 0)
                v = offence > 0 ? FLT_MAX : 1.0f;
            else {
                // With offence 20, counter 5 and hit points 4 against 2 the result is 20 * 2 / 5 =
                // 8; the opposite pairing gives 5 * 0.5 / 20 = 0.125.
                const float o = offence * hp;
                v = o / counter;
            }
            WarriorStrength[a - WARRIOR_MIN][b - WARRIOR_MIN] = v;
        }
}
