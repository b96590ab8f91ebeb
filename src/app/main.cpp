/*
 * Hands the command line to EditorStart::run and exits with the value it returns.
 */
#include "editorstart.h"

int main(int argc, char *argv[])
{
    return glossmere::EditorStart::run(argc, argv);
}
