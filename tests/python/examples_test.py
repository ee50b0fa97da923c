"""The examples do what they say."""

import re
import sys
import unittest

from support import BUILD_DIR, SOURCE_DIR, Case, run, run_player

EXAMPLES = SOURCE_DIR / "examples/python"


class Examples(Case):
    def test_a_program_plays_a_document_and_hears_the_feedback(self):
        sound = BUILD_DIR / "tests/media/tone.wav"
        document = self.write("a.smil", f'<smil><body><audio id="a" src="{sound}" clipEnd="0.1s"/></body></smil>')
        result = run(sys.executable, "-u", EXAMPLES / "play.py", document)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        heard = re.findall(r"^(loaded|playing|finished|st\w+ <audio)", result.stdout, re.MULTILINE)
        self.assertEqual(heard, ["loaded", "playing", "start <audio", "stop <audio", "finished"])

    def test_the_readmes_program_says_when_it_cannot_load_the_document(self):
        readme = (SOURCE_DIR / "README.md").read_text()
        program = re.search(r"```python\n(.*?)```", readme, re.DOTALL)[1]
        absent = str(self.folder / "absent.smil")
        result = run(sys.executable, "-c", program, absent)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines()[-1], f"{absent}: the document could not be loaded")

    def test_a_plugin_supplies_a_playable(self):
        result = run_player("--trace", "--plugins", EXAMPLES, EXAMPLES / "countdown.smil")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(
            re.findall(r"countdown \d|stop ref|start brush", result.stdout),
            ["countdown 3", "countdown 2", "countdown 1", "stop ref", "start brush"],
        )


if __name__ == "__main__":
    unittest.main()
