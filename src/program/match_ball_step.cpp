#include "program/match_ball_step.h"

#include "football/match_ball_setup.h"
#include "players/ball_model.h"
#include "runtime/file_loader.h"

int flowMatchBallStep(u8& step) {
    switch (step) {
    case 0:
        pmdBallLoad();
        step = 1;
        return 0;
    case 1:
        if (!fileAllDone()) return 0;
        step = 2;
        return 0;
    case 2:
        pmdBallBuild();
        step = 3;
        return 0;
    default:
        step = 0;
        return 1;
    }
}

void flowMatchBallRequest() {
    if (!pmdBallData()->files) dbSetMatchBall(dbMatchBall());
    pmdBallLoad();
}
void flowMatchBallBuild() { pmdBallBuild(); }
void flowMatchBallRelease() { pmdBallRelease(); }
