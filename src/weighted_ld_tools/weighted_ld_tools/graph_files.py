"""The network as a directed graph file: GraphML, written here as plain XML
with only the attribute types every reader knows (int, double, boolean,
string), or GEXF through networkx.

Nodes are the SNPs, named by their SNP names, with position, weight, in_gene,
genes (their names joined by commas, or "." as in the node table) and degree (the pairs that
name the SNP). Edges are the output's lines, with value (the line's value)
and ld (the LD value recovered from it)."""

import re
from xml.sax.saxutils import escape, quoteattr

from .errors import tool_error

NODE_ATTRIBUTES = (("position", "int"), ("weight", "double"), ("in_gene", "boolean"), ("genes", "string"),
                   ("degree", "int"))
EDGE_ATTRIBUTES = (("value", "double"), ("ld", "double"))
# Characters that XML 1.0 cannot hold, even escaped.
NOT_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff\ud800-\udfff]")


def node_attributes(network):
    """The attributes of each SNP, in the order of NODE_ATTRIBUTES."""
    degrees = network.degrees()
    for snp, name in enumerate(network.names):
        yield name, (network.positions[snp], network.weight(snp), network.in_gene(snp),
                     ",".join(network.snp_genes[snp]) or ".", degrees[snp])


def edges(network):
    return zip(network.sources, network.targets, network.values, network.lds)


def xml_text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        return repr(value)
    return escape(str(value))


def check_xml_names(network, path):
    for text in network.names + [g.label for g in network.genes]:
        if NOT_XML.search(text):
            raise tool_error(path, "the name %r holds a character that XML cannot hold" % text)


def graphml_lines(network):
    yield '<?xml version="1.0" encoding="UTF-8"?>'
    yield ('<graphml xmlns="http://graphml.graphdrawing.org/xmlns"'
           ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
           ' xsi:schemaLocation="http://graphml.graphdrawing.org/xmlns'
           ' http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd">')
    for kind, attributes in (("node", NODE_ATTRIBUTES), ("edge", EDGE_ATTRIBUTES)):
        for name, type_ in attributes:
            yield '  <key id="%s" for="%s" attr.name="%s" attr.type="%s"/>' % (name, kind, name, type_)
    yield '  <graph id="G" edgedefault="directed">'
    for name, values in node_attributes(network):
        yield "    <node id=%s>" % quoteattr(name)
        for (key, _), value in zip(NODE_ATTRIBUTES, values):
            yield '      <data key="%s">%s</data>' % (key, xml_text(value))
        yield "    </node>"
    names = [quoteattr(name) for name in network.names]
    for source, target, value, ld in edges(network):
        yield ('    <edge source=%s target=%s><data key="value">%r</data><data key="ld">%r</data></edge>' %
               (names[source], names[target], value, ld))
    yield "  </graph>"
    yield "</graphml>"


def write_graphml(network, stream, path):
    check_xml_names(network, path)
    for line in graphml_lines(network):
        stream.write(line.encode("utf-8") + b"\n")


def write_gexf(network, stream, path):
    import networkx
    check_xml_names(network, path)
    pairs = list(zip(network.sources, network.targets))
    graph = networkx.MultiDiGraph() if len(set(pairs)) < len(pairs) else networkx.DiGraph()
    for name, values in node_attributes(network):
        graph.add_node(name, **dict(zip((key for key, _ in NODE_ATTRIBUTES), values)))
    for source, target, value, ld in edges(network):
        graph.add_edge(network.names[source], network.names[target], value=value, ld=ld)
    networkx.write_gexf(graph, stream)


WRITERS = {".graphml": write_graphml, ".gexf": write_gexf}
