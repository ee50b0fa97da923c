"""SMIL State, with Python as the language of its expressions."""

import unittest
import weakref

import velmora
from support import Case, implement, make_host

DOCUMENT = """
<head><state language="urn:python"><count xmlns="">1</count></state></head>
<body>
  <par>
    <seq>
      <ref xml:id="early" expr="count == 2" dur="10ms"/>
      <setvalue ref="count" value="count + 1" begin="10ms"/>
      <ref xml:id="late" expr="count == 2" dur="10ms"/>
    </seq>
    <ref xml:id="woken" begin="stateChange(count)" dur="10ms" title="{count * 21}"/>
    <ref dur="indefinite" end="woken.end"/>
  </par>
</body>"""


class PythonState(velmora.state_component):
    def __init__(self):
        self.variables = {}
        self.listeners = {}

    def register_state_test_methods(self, methods):
        self.variables["bitrate"] = methods.smil_bitrate

    def declare_state(self, state):
        variable = state.down_1()
        self.variables[variable.get_qname()[1]] = int(variable.down_1().get_data())

    def bool_expression(self, expression):
        return eval(expression, {}, self.variables)

    def string_expression(self, expression):
        return str(eval(expression, {}, self.variables))

    def set_value(self, name, expression):
        self.variables[name] = eval(expression, {}, self.variables)
        self.listeners[name].on_state_change(name)

    def want_state_change(self, name, callback):
        self.listeners[name] = callback


class State(Case):
    def test_runs_through_a_python_component(self):
        components = []
        titles = []

        def new_state_component(language):
            component = PythonState()
            components.append((language, weakref.ref(component)))
            return component

        def new_playable(context, cookie, node, events):
            titles.append(node.get_attribute_1("title"))

        host = make_host()
        engines = implement(velmora.state_component_factory, new_state_component=new_state_component)
        host.get_state_component_factory().add_factory(engines)
        host.get_playable_factory().add_factory(implement(velmora.playable_factory, new_playable=new_playable))

        self.assertCountEqual(self.play(DOCUMENT, host), ["late", "woken"])
        self.assertIn("42", titles)
        self.assertEqual([(language, watch()) for language, watch in components], [("urn:python", None)])


if __name__ == "__main__":
    unittest.main()
