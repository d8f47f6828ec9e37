#pragma once
// Remote-config defaults from "raw/default.json" among the assets.
#include <rapidjson/document.h>

class MacSDK {
public:
    // The value under "remoteconfig" for key: the member named exactly key when there is one, otherwise
    // the path of key's "."-separated parts. A null or empty key gives the "remoteconfig" value itself.
    // nullptr when the file is missing, shorter than 3 characters, not JSON, or the key leads nowhere.
    // The file is read until it parses once; the pointer stays valid until resetForTesting(). GL thread.
    static const rapidjson::Value* getRemoteConfig(const char* key);

    // Forgets the kept document, so the next call reads the file again.
    static void resetForTesting();
};
