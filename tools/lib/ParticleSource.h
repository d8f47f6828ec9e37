#pragma once
// The readable sources of the particle files, as JSON:
//
//   { "format": "particle", "version": 106, "contentName": "demo",
//     "groups": [ { "name": "stars", "x": 0, "y": 0, "z": 0, "pathName": "",
//                   "layers": [ { "name": "main", "x": 0, "y": 0, "z": 0,
//                                 "emitters": [ { "name": "burst", "x": 0, "y": 0, "z": 0,
//                                                 "children": [ ... ] } ] } ] } ],
//     "emitters": [ { "editorName": "stars\\main\\burst", "emitterName": "burst", "textureName": "...",
//                     "totalParticles": 40, "duration": 0.5, "loopForever": false, "autoRemoveOnFinish": true,
//                     "blend": [770, 1], "timeLines": { "emissionCount": [[0, 40], [100, 40]], "life": ... },
//                     "emitterEvents": [ { "id": 0, "at": 0, "text2": "sounds/match.wav" } ] } ],
//     "zones": [ { "name", "anchor": [x, y], "pixels": [[column, row], ...] } ],
//     "clips": [ { "name", "imagePath", "columns", "rows" } ],
//     "animatedTextures": [ { "name", "clipName", "playMode", "randomStartFrame", "frames": [[frame, steps]] } ],
//     "packed": [ { "name", "imagePath", "frames": [ ["frame name", [[x, y, w, h], ...]] ] } ],
//     "paths": [ { "name", "startOffset": [x, y, z], "startVar", "loopForever", "repeatCount",
//                  "newRandomEachRepeat", "ease", "points": [ { "move": 0, "duration", "target": [x, y, z], ... } ] } ] }
//
// Every field has the reader's default and may be left out; the dump leaves out what equals the default.
// Time lines are named (see timeLineName); a type without a name is written as its number. A time line
// given as one number is constant ([[0, v], [100, v]]). An emitter with "like": "<editorName>" starts as a
// copy of that earlier emitter (its time lines included) and overrides what it names. The dump writes
// every emitter in full, so compiling a dump gives the same bytes.
//
//   { "format": "flyer", "header": [[v, v, v, ...], ...], "rows": [ [ { "name": "n", "values": [17 ints] } ] ] }
#include <string>
#include <vector>

#include "ParticleFileWriter.h"

namespace tools {

// "emissionCount", "life", ... for 0..65; empty beyond.
const char* timeLineName(int type);
int timeLineType(const std::string& name);  // -1 when unknown

bool parseParticleSource(const std::string& json, const std::string& sourceName, fw::ParticleFileContent& out,
                         std::string& error);
std::string particleSourceToJson(const fw::ParticleFileContent& content);

bool parseFlyerSource(const std::string& json, const std::string& sourceName, FlyerFile& out, std::string& error);
std::string flyerSourceToJson(const FlyerFile& file);

}  // namespace tools
