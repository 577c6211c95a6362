#pragma once

int sesStageClass();   // the session's stage number modulo 5
