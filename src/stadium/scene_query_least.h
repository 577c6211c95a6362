// The stadium scene's empty predicate (least form until the scene answers it).
#pragma once

int stsQueryStub();   // always 0
