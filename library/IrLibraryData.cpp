/*
 * Defines the library's fixed format data, declared in IrLibraryData.h: one cipher key string and
 * a table that pairs an opaque token with a position identifier. Adjacent string literals join
 * into a single literal, so the key is 16 lines of 64 characters, 1024 characters, followed by the
 * terminating null. The key pointer is a constant pointer to a string literal, so it is
 * constant-initialised and holds its value before any dynamic initialiser in the program runs.
 * Nothing here runs code or keeps mutable state, so any number of threads may read both objects at
 * once.
 */
#include "library/IrLibraryData.h"

// The impulse-response library's format data: made once with a random generator and kept as
// data. Changing any of it makes every installed archive unreadable.

namespace IrLibraryData
{
    // 1024 characters, split into lines of 64.
    const char* const defaultCipherKey =
        "mb9noo2n3jf2gcpi9znnk0dm8r715m1xxqrwaj6dh6l5u59gvgqhk8thjmwzzeh0"
        "jl4j8qhy3gz7kkjq6f8kkvl4j1yyb5hhoqrlijz10lxwkpoz08kihnnsn81648xa"
        "ncctergcudi8ga9qb4bfehm5dj00lck7ie75ka1nb2paxy7n5int0sg9tp2ynlr1"
        "hf7m0twq45rwpo60tkyg6kfxcvtcnhn7oo3y9qtfno5xx6iukzsb2kdxcl86y8w7"
        "30w6g3rjgpuqeqnlccb1tqueqfm5g1ot4dlu6ttkfc9ars5m1wwxop09ayra17sh"
        "i91o7wsmdsi3c9oc7phibo707j0n33akr4zfbwjir9gwokhoz6c50kw81mwgha0x"
        "phelsne38duaxaybpix5f23vyq2d58fmgtrexfrpymahhxkzlwn1d7gvqok37ubi"
        "vhvjb3nvdwou5l11qap1rpsm709mvl83su4f59xkuwdu4t6axo4irlur7qqrgflj"
        "uf0eegnlc05obe0pomnh89oc9g1voslt0m9aucg64qdfr7ue8ekm9wh53r3s4o28"
        "4zwh5sz0vzsop3pugu7jtq6e5x3ww8qcns1nb9lsdpodv6qdktp6mpymu85hu95h"
        "uzom36k2grg1gktnubdlwusd5r9odeec3ttxvbeytqmp18dpl3ejlgk92adep6ec"
        "jnr4zn5skxwo5h1guoqlu19by31oxsgaxztc4hz4sggxzf7tyu88fbaynt9gkcbf"
        "nupyzcw21g8werfl6tdcft6oemmlkochptuywoflx4hbr4582q6cfxa2n5no9odd"
        "lgo2rv4c22zw13syrj87b1jjzf6rhtxfbckirlznwupv26hnkh74dalchp3u1en1"
        "0cjvk1g4026y08xyhkxqok9wfxk723uburj6c3iaz3en0vx7jxd7ekbz9p1487nq"
        "vx0w814j6lrwqewhzyjo7d7qzqm1buc5vmob0xq19vjnfsfbfl9kbot1dv0kob4q";

    // The initialiser lists 117 pairs in a fixed order: for each of Z00, Z01 and Z02 comes XC00,
    // then XL01 to XL06, then XR01 to XR06, each with W00, W01 and W02, so 3 × 13 × 3 = 117, and
    // each position identifier appears exactly once. The array's size comes from numTokenPairs. If
    // that count is larger than the list, the remaining elements are initialised from empty
    // braces. If it is smaller, the program does not compile, so a pair can be added only together
    // with a larger count.
    const TokenPair tokenPairs[numTokenPairs] = {
        { "573pxbnoab6", "Z00_XC00_W00" },
        { "j5qs8he6s1c", "Z00_XC00_W01" },
        { "okwd2wn9m4n", "Z00_XC00_W02" },
        { "hval54yne6d", "Z00_XL01_W00" },
        { "574fuk778lv", "Z00_XL01_W01" },
        { "h9hkuu9uyqo", "Z00_XL01_W02" },
        { "7piewi47u40", "Z00_XL02_W00" },
        { "8ge194jtodg", "Z00_XL02_W01" },
        { "6c52v9wfere", "Z00_XL02_W02" },
        { "iu9pwzij5a5", "Z00_XL03_W00" },
        { "76eydfk2vko", "Z00_XL03_W01" },
        { "rumg1t5zv4c", "Z00_XL03_W02" },
        { "5bt407a0lcs", "Z00_XL04_W00" },
        { "ibt231acj8n", "Z00_XL04_W01" },
        { "72a2hf3r4m6", "Z00_XL04_W02" },
        { "cqkaiuer8ws", "Z00_XL05_W00" },
        { "dq9qzsbikpn", "Z00_XL05_W01" },
        { "jl9um4mot9r", "Z00_XL05_W02" },
        { "ui46d6czbdv", "Z00_XL06_W00" },
        { "zb88wyvij0a", "Z00_XL06_W01" },
        { "7s8kbcy5f3f", "Z00_XL06_W02" },
        { "cy4bjgsc7g3", "Z00_XR01_W00" },
        { "yai7zo3tdlp", "Z00_XR01_W01" },
        { "2r9ghqbc8yt", "Z00_XR01_W02" },
        { "lwy9sj4f66a", "Z00_XR02_W00" },
        { "rqelaykl02w", "Z00_XR02_W01" },
        { "rhga5vc4xe4", "Z00_XR02_W02" },
        { "wltm5aeu0xv", "Z00_XR03_W00" },
        { "5ttgb2agk37", "Z00_XR03_W01" },
        { "ttofyrlp43a", "Z00_XR03_W02" },
        { "kzvcnbnwvyb", "Z00_XR04_W00" },
        { "beasa1v16xd", "Z00_XR04_W01" },
        { "i6w8he0nj2e", "Z00_XR04_W02" },
        { "ojwyv9qicfo", "Z00_XR05_W00" },
        { "k8068sp5vq0", "Z00_XR05_W01" },
        { "ennxazrnnsz", "Z00_XR05_W02" },
        { "b69fsssludp", "Z00_XR06_W00" },
        { "nvd5rvy2nq7", "Z00_XR06_W01" },
        { "89bcixt6ci8", "Z00_XR06_W02" },
        { "yeb0pqdikfz", "Z01_XC00_W00" },
        { "mknlo91rqrw", "Z01_XC00_W01" },
        { "ayodlueiztm", "Z01_XC00_W02" },
        { "fxru6mwc0ue", "Z01_XL01_W00" },
        { "pvrat0awh32", "Z01_XL01_W01" },
        { "ky48temhgvl", "Z01_XL01_W02" },
        { "vff54y1s8yo", "Z01_XL02_W00" },
        { "a9pr7fkstgj", "Z01_XL02_W01" },
        { "ii90s28v2v0", "Z01_XL02_W02" },
        { "p96yh2arxat", "Z01_XL03_W00" },
        { "1ps7utmftjw", "Z01_XL03_W01" },
        { "nj47u0w85fe", "Z01_XL03_W02" },
        { "z1aaogs5df8", "Z01_XL04_W00" },
        { "gb3cinbyvmr", "Z01_XL04_W01" },
        { "n69iq8y5wzm", "Z01_XL04_W02" },
        { "t7oa868z3nz", "Z01_XL05_W00" },
        { "k2vfnk6qk26", "Z01_XL05_W01" },
        { "dbhzs0cdoin", "Z01_XL05_W02" },
        { "bn6ai1tgo1c", "Z01_XL06_W00" },
        { "oukxujyfnqw", "Z01_XL06_W01" },
        { "5h6fdthev76", "Z01_XL06_W02" },
        { "9k42u4urxdp", "Z01_XR01_W00" },
        { "7dt8gjnu7ll", "Z01_XR01_W01" },
        { "kj5egn0fvnu", "Z01_XR01_W02" },
        { "aegmtuxtisc", "Z01_XR02_W00" },
        { "niwdxbzue8j", "Z01_XR02_W01" },
        { "v3ncapgeibi", "Z01_XR02_W02" },
        { "0rtvqojbfpw", "Z01_XR03_W00" },
        { "v2sd4sdfo29", "Z01_XR03_W01" },
        { "q8bihz93c3u", "Z01_XR03_W02" },
        { "91h1nq6ledu", "Z01_XR04_W00" },
        { "ea3lhn62cyi", "Z01_XR04_W01" },
        { "y0y503jmux8", "Z01_XR04_W02" },
        { "mmdepdwnvb9", "Z01_XR05_W00" },
        { "u7jbmx759nu", "Z01_XR05_W01" },
        { "fzo902l25sa", "Z01_XR05_W02" },
        { "dfveba32c00", "Z01_XR06_W00" },
        { "7i6kw2othdo", "Z01_XR06_W01" },
        { "r2kowvyjrvs", "Z01_XR06_W02" },
        { "3r6lnyic40x", "Z02_XC00_W00" },
        { "da22ufxw5hq", "Z02_XC00_W01" },
        { "a3sr9686q7p", "Z02_XC00_W02" },
        { "run9c9mbtir", "Z02_XL01_W00" },
        { "urwi37bu0mm", "Z02_XL01_W01" },
        { "e5hlr5q7u5t", "Z02_XL01_W02" },
        { "al23n9w8v4i", "Z02_XL02_W00" },
        { "9srgempmu4i", "Z02_XL02_W01" },
        { "p27irf109wm", "Z02_XL02_W02" },
        { "y3rzlscnf4j", "Z02_XL03_W00" },
        { "zoe131hm580", "Z02_XL03_W01" },
        { "1hm2puffzh0", "Z02_XL03_W02" },
        { "a04baprdyol", "Z02_XL04_W00" },
        { "6mz8asz31jt", "Z02_XL04_W01" },
        { "qltuhjjg1ub", "Z02_XL04_W02" },
        { "dk24whcaxrd", "Z02_XL05_W00" },
        { "0nslfxa3whb", "Z02_XL05_W01" },
        { "1g6t3st1sq2", "Z02_XL05_W02" },
        { "y96kus3tbl0", "Z02_XL06_W00" },
        { "jwzqdjsd5fm", "Z02_XL06_W01" },
        { "a149cou6nfi", "Z02_XL06_W02" },
        { "j7n3jsgleh7", "Z02_XR01_W00" },
        { "wh7vfh6me8h", "Z02_XR01_W01" },
        { "2rajnbq99rz", "Z02_XR01_W02" },
        { "q28rblb314y", "Z02_XR02_W00" },
        { "o4ufgudo91n", "Z02_XR02_W01" },
        { "iqbdxvzblxg", "Z02_XR02_W02" },
        { "kqeh0wnswlo", "Z02_XR03_W00" },
        { "wqv6exd6ql1", "Z02_XR03_W01" },
        { "cu4mklhqky1", "Z02_XR03_W02" },
        { "o9pr267u03p", "Z02_XR04_W00" },
        { "ny7qqskkd32", "Z02_XR04_W01" },
        { "2469e3fh8h0", "Z02_XR04_W02" },
        { "y6criuntr95", "Z02_XR05_W00" },
        { "ghlzbz564mf", "Z02_XR05_W01" },
        { "xrdl7qg9frx", "Z02_XR05_W02" },
        { "ussi9qtxp6e", "Z02_XR06_W00" },
        { "h5vw1mpd07o", "Z02_XR06_W01" },
        { "cclydl9u744", "Z02_XR06_W02" },
    };
}
