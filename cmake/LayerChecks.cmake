# Each folder's library links on its own with every one of its objects and only the folders
# below it, so a call from a folder into one above it (the platform layer into the audio
# engine, the workbook import into the prompt lists, the dialog into the application object)
# fails the build with an undefined reference. The programs are built and never run. An
# include of a higher folder, which a header alone can make without any call, is caught by
# tools/layer-check.py.
set(SONIMER_LAYER_CHECK_MAIN ${CMAKE_CURRENT_LIST_DIR}/LayerCheckMain.cpp)

function(sonimer_layer_check layer)
    add_executable(${layer}_links_alone ${SONIMER_LAYER_CHECK_MAIN})
    target_link_libraries(${layer}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
endfunction()

# The readers are an archive only when their sources are there.
if(SONIMER_XLS_SOURCES)
    sonimer_layer_check(sonimer_xls)
endif()
foreach(layer platform wave audio check workbook recording ui app)
    sonimer_layer_check(sonimer_${layer})
endforeach()
