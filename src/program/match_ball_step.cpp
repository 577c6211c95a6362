/*
 * Spreads the ball's load, wait and build over several calls through the caller's step variable,
 * and offers the same work as separate calls.
 */
#include "program/match_ball_step.h"

#include "football/match_ball_setup.h"
#include "football/match_image_slots.h"
#include "players/ball_model.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"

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
        // The fourth call at the earliest: it rewinds step, so the next call starts a new load.
        step = 0;
        return 1;
    }
}

void flowMatchBallRequest() {
    // With the ball's files already recorded, the image slot keeps its ball.
    if (!pmdBallData()->files) timgSetMatchBall(dbMatchBall());
    pmdBallLoad();
}
void flowMatchBallBuild() { pmdBallBuild(); }
void flowMatchBallRelease() { pmdBallRelease(); }
