#pragma once
// The fixed number of every scene of the game. The values travel inside scene parameters, queued
// commands and the star dialog, so they never change; 24 is the hub that the home buttons and the
// star dialog return to.

enum GameNumber : int {
    GameP001 = 1,
    GameP002 = 2,
    GameP003 = 3,
    GameP003TakePhotoes = 4,
    GameP004Select = 5,
    GameP004Game = 6,
    GameP004Show = 7,
    GameP005 = 8,
    GameP006Garland = 9,
    GameP006Deco = 10,
    GameP007MakeUp = 11,
    GameP008 = 12,
    GameP009Choose = 13,
    GameP009Line = 14,
    GameP010Inside = 15,
    GameP010Cover = 16,
    GameP010Post = 17,
    GameP011Choose = 18,
    GameP011Draw = 19,
    GameP011Show = 20,
    GameP012 = 21,
    GameP012Show = 22,
    GameP013 = 23,
    GameP014Main = 24,

    GameNumberFirst = GameP001,
    GameNumberLast = GameP014Main,
    GameHome = GameP014Main,
};
