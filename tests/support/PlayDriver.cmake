# The play-through driver and the scenes' scripts, without a test framework: the scene tests use
# them through the PlayTest fixture, the host's tour (platform/host) runs the scripts headless.
# Included from both places; the first inclusion defines the targets.
#
# The game library is linked whole, so that every scene's static registration reaches the scene
# registry; the scripts library the same way, since each of its files registers one script.
if(NOT TARGET qz_play_driver)
  set(qz_play_dir ${CMAKE_CURRENT_LIST_DIR})
  add_library(qz_play_driver STATIC
    ${qz_play_dir}/PlayDriver.cpp
    ${qz_play_dir}/PlayJavaSide.cpp
    ${qz_play_dir}/PlayScript.cpp
    ${qz_play_dir}/StandInScene.cpp
    ${qz_play_dir}/WholeGame.cpp
  )
  target_include_directories(qz_play_driver PUBLIC ${qz_play_dir}/..)
  target_link_libraries(qz_play_driver PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,game>" platform PRIVATE qz_warnings)
  add_dependencies(qz_play_driver assets)

  # One file per scene, each with its static PlayScript; kept in game-number order, the hub first.
  # Linked whole by its users, as the game library is, so that every script registers.
  add_library(qz_play_scripts STATIC
    ${qz_play_dir}/scripts/P001Script.cpp
    ${qz_play_dir}/scripts/P002Script.cpp
    ${qz_play_dir}/scripts/P003Script.cpp
    ${qz_play_dir}/scripts/P003_TakePhotoesScript.cpp
    ${qz_play_dir}/scripts/P004_GameScript.cpp
    ${qz_play_dir}/scripts/P004_SelectScript.cpp
    ${qz_play_dir}/scripts/P004_ShowScript.cpp
    ${qz_play_dir}/scripts/P005Script.cpp
    ${qz_play_dir}/scripts/P006_DecoScript.cpp
    ${qz_play_dir}/scripts/P006_GarlandScript.cpp
    ${qz_play_dir}/scripts/P007_MakeUpScript.cpp
    ${qz_play_dir}/scripts/P008Script.cpp
    ${qz_play_dir}/scripts/P009_ChooseScript.cpp
    ${qz_play_dir}/scripts/P009_LineScript.cpp
    ${qz_play_dir}/scripts/P010_InsideScript.cpp
    ${qz_play_dir}/scripts/P010_CoverScript.cpp
    ${qz_play_dir}/scripts/P010_PostScript.cpp
    ${qz_play_dir}/scripts/P011_ChooseScript.cpp
    ${qz_play_dir}/scripts/P011_DrawScript.cpp
    ${qz_play_dir}/scripts/P011_ShowScript.cpp
    ${qz_play_dir}/scripts/P012Script.cpp
    ${qz_play_dir}/scripts/P012_showScript.cpp
    ${qz_play_dir}/scripts/P013Script.cpp
    ${qz_play_dir}/scripts/P014_MainScript.cpp
  )
  target_link_libraries(qz_play_scripts PUBLIC qz_play_driver PRIVATE qz_warnings)
endif()
